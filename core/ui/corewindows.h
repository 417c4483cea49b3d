#pragma once

#include <QList>

class QWidget;

namespace core {

// Registers the windows the core provides with the window registry, so that
// the main window's commands can open them.
void registerCoreWindows();

// Creates the core's forms that live for the whole run, hidden, in start-up
// order, and hands them to the window registry; they are deleted at exit.
class KeptForms
{
public:
    KeptForms();
    ~KeptForms();
    KeptForms(const KeptForms &) = delete;
    KeptForms &operator=(const KeptForms &) = delete;

private:
    QList<QWidget *> m_forms;
};

} // namespace core
