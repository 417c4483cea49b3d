#pragma once
// The member-card bill form: the bill form's contents on a wider layout
// (about 112 mm) with the card number and the balances before and after,
// and the column captions at the head of every category. Labels as the bill
// form's, with qfykh, QRLabel25 / qyye and qyy / qxye.

#include "platform/report/report.h"

namespace TFormfyjzdy {

report::Report layout();

} // namespace TFormfyjzdy
