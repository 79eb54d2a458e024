#pragma once
// Debug hooks placed at points worth watching. In this build every hook is a
// no-op: none raises, none writes a log line, and the timer calls hand back
// their argument unchanged.
#include <QString>
#include <exception>
#include <functional>

namespace TalvikDebug {

inline void Check(bool /*condition*/, const QString & /*message*/) {}
inline void LogException(const std::exception * /*e*/) {}
inline void Trace() {}
inline void WatchTimeout(const QString & /*name*/, int /*milliseconds*/,
                         const std::function<void()> & /*proc*/)
{
}
inline qint64 StartTimer(const QString & /*name*/) { return 0; }
inline qint64 StopTimer(qint64 value) { return value; }
inline qint64 CancelTimer(qint64 value) { return value; }
inline void BeginTick(const QString & /*label*/) {}
inline void EndTick(const QString & /*label*/) {}

} // namespace TalvikDebug
