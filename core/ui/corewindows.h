#pragma once

#include <QList>

class QWidget;

namespace core {

// Registers the windows the core provides with the window registry, so that
// the main window's commands can open them.
void registerCoreWindows();

// Hands the window registry the factories of the core's forms that live for
// the whole run, hidden; each is made when first asked for (never before the
// login window shows) and deleted at exit.
class KeptForms
{
public:
    KeptForms();
    ~KeptForms();
    KeptForms(const KeptForms &) = delete;
    KeptForms &operator=(const KeptForms &) = delete;

private:
    QWidget *remember(QWidget *form);

    QList<QWidget *> m_forms;
};

} // namespace core
