// Dates and times typed by users: every reader answers a valid value or an
// invalid one, and a valid date-time printed in the database's form reads back
// the same.

#include "core/db/dbtime.h"
#include "core/initialisation.h"
#include "core/operatorlog.h"
#include "core/otherparams.h"
#include "fuzz/fuzzinput.h"

#include <QTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::text(data, size);
    const QDateTime typed = db::dateTimeFromText(text);
    if (typed.isValid() && db::dateTimeFromText(db::toDbText(typed)) != typed)
        fuzz::fail("date-time printed and read again", text);
    (void)db::dateTimeFromDb(text);
    (void)core::OperatorLog::parseDate(text);
    (void)core::DatabaseInitialisation::parseDate(text);
    QTime time;
    (void)core::OtherParams::parseTime(text, &time);
    return 0;
}
