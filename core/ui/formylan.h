#pragma once
// The picture preview: shows the preview file "00v.jpg" beside the program
// (or in the user's cache folder) in a zoomable view and saves it under another name. The opener
// writes the file, creates the window, runs exec() and frees it.

#include <QDialog>
#include <QImage>
#include <QScrollArea>

class QFrame;
class QToolButton;

// A zoomable picture: zoom in percent of the picture's own size, fit to the
// visible area, a plain background around the picture.
class TPictureView : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr double MinZoom = 100.0 / 256;  // percent
    static constexpr double MaxZoom = 6400.0;

    explicit TPictureView(QWidget *parent = nullptr);

    // Reads the picture; an unreadable or missing file leaves the view empty.
    bool loadFromFile(const QString &fileName, QString *error = nullptr);
    void setPicture(const QImage &picture);
    void clear() { setPicture(QImage()); }
    const QImage &picture() const { return m_picture; }

    double zoom() const { return m_zoom; }
    // Clamped to MinZoom..MaxZoom; leaves the fitting mode.
    void setZoom(double percent);
    // Scales the picture to the visible area, keeping its proportions, and
    // keeps doing so as the view is resized, until a zoom is set.
    void fit();
    bool isFitting() const { return m_fitting; }

    void setBackground(const QColor &colour);

    // Writes the picture in the format of the name's extension.
    bool save(const QString &fileName, QString *error = nullptr) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyZoom(double percent);

    QWidget *m_canvas;
    QImage m_picture;
    double m_zoom = 100.0;
    bool m_fitting = false;
};

class TFormylan : public QDialog
{
    Q_OBJECT
public:
    // pictureFile: the file to show; empty for the preview file of the program's folder.
    explicit TFormylan(QWidget *parent = nullptr, const QString &pictureFile = QString());

    // "00v.jpg", the file the charge-items window writes (TGlobal::previewFileName).
    static QString previewFileName();
    // The save dialog's filter.
    static QString saveFilter();

    TPictureView *ImageEnVect1;
    QFrame *Panel2;
    QWidget *Panel1;
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton2;
    QToolButton *SpeedButton4;
    QToolButton *SpeedButton5;
    QToolButton *SpeedButton3;
    QToolButton *SpeedButton6;
    QToolButton *SpeedButton16;
    QToolButton *SpeedButton14;

public slots:
    void SpeedButton1Click();   // 放大
    void SpeedButton2Click();   // 缩水
    void SpeedButton4Click();   // 适合
    void SpeedButton5Click();   // 原始大小
    void SpeedButton3Click();   // 下载
    void SpeedButton6Click();   // 返回
    void SpeedButton16Click();  // load the picture

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_pictureFile;
};
