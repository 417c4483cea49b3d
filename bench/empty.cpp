// ledrova-empty: the bare side of the start-up path. An empty Qt Widgets
// program that shows a window and quits once the window has been painted.

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {
class QuitOnFirstPaint : public QWidget
{
protected:
    bool event(QEvent *e) override
    {
        const bool handled = QWidget::event(e);
        if (e->type() == QEvent::Paint)
            QCoreApplication::exit(0);
        return handled;
    }
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QuitOnFirstPaint window;
    window.resize(400, 300);
    window.show();
    return app.exec();
}
