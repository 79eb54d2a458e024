#pragma once
// Helpers that wait for something across event loops (a poller for the next
// dialog, say) must not outlive the test case that made them: after a failure
// one left waiting would act on the next case's dialogs with captures of a
// finished case.
#include <QObject>

namespace brim::test {

// Parent for such helpers; what it holds is deleted when the running case ends.
QObject *CaseScope();

// Deletes what the ending case left in its scope (the test main calls it).
void EndCase();

} // namespace brim::test
