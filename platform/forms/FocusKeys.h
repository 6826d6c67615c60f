#pragma once
class QEvent;
class QObject;

namespace qolt {

// Key navigation of the edits that an event filter watches: Enter, Return and
// Down move the focus to the next control, Up to the previous one. True when
// `event` was such a key press on `watched` (the filter then stops it).
bool MoveFocusByKey(QObject* watched, QEvent* event);

} // namespace qolt
