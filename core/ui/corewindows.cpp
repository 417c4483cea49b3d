/*
 * Fills the window registry. registerCoreWindows maps a class name to a factory that builds a new
 * window when a command opens it. KeptForms registers factories for forms that last the whole run;
 * those factories pass each new form through remember, so the KeptForms object owns it and deletes
 * every remembered form in its destructor. The object must therefore outlive every use of those
 * forms.
 */
#include "core/ui/corewindows.h"
#include "core/ui/csh.h"
#include "core/ui/formabout.h"
#include "core/ui/formqxmm.h"
#include "core/ui/tsfm.h"
#include "core/ui/qtcs.h"
#include "core/ui/rzcx.h"
#include "core/ui/xtbf.h"
#include "core/ui/userfm.h"
#include "core/ui/yhsqglfm.h"
#include "core/ui/windowregistry.h"

namespace core {

void registerCoreWindows()
{
    [[maybe_unused]] WindowRegistry &registry = WindowRegistry::instance();
    // About box.
    registry.registerWindow(QStringLiteral("TFormabout"), [] { return new TFormabout(nullptr); });
    // Operators and card password dialogs, rights administration.
    registry.registerWindow(QStringLiteral("Tuserfm"), [] { return new Tuserfm; });
    registry.registerWindow(QStringLiteral("Tyhsqglfm"), [] { return new Tyhsqglfm; });
    // Other parameters, operator log, initialisation, backup and restore.
    registry.registerWindow(QStringLiteral("TFormqtcs"), [] { return new TFormqtcs; });
    registry.registerWindow(QStringLiteral("TFormrzcx"), [] { return new TFormrzcx; });
    registry.registerWindow(QStringLiteral("TFormcsh"), [] { return new TFormcsh; });
    registry.registerWindow(QStringLiteral("TFormxtbf"), [] { return new TFormxtbf; });
}

KeptForms::KeptForms()
{
    WindowRegistry &registry = WindowRegistry::instance();
    // These lambdas capture this, so the registry must not call them once this KeptForms has been
    // destroyed.
    registry.keepForm(QStringLiteral("tsfm"), [this] { return remember(new Ttsfm); });
    registry.keepForm(QStringLiteral("Formqxmm"), [this] { return remember(new TFormqxmm); });
}

QWidget *KeptForms::remember(QWidget *form)
{
    m_forms << form;
    return form;
}

KeptForms::~KeptForms()
{
    qDeleteAll(m_forms);
}

} // namespace core
