#pragma once
// Qt's AT-SPI bridge (Qt 6.4 and later) sends no "checkable" state for any object: its
// mapping of QAccessible::State to AT-SPI states has no entry for it. A screen reader
// then cannot tell a cell or lamp that is off from one that cannot be on at all. Where
// the bridge runs, this answers the state request for checkable objects itself, with
// the checkable state added, and hands every other request to the bridge unchanged.
// Where there is no bridge (another system, no accessibility bus) it does nothing.

// Once, before or after the bridge starts: it waits for it.
void KeepCheckableOverAtSpi();
