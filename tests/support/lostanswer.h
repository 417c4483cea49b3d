#pragma once
// For tests of a commit whose answer was lost.

namespace testsupport {

// The next look-up of a lost commit answer on this thread finds the server
// gone at every try, so the outcome stays unknown (it takes the look-up's
// whole time).
void lookUpFindsTheServerGone();

} // namespace testsupport
