#pragma once

// The made-up pilots that veltrix-cli demo writes, to try the editor without the game.

#include <QString>
#include <QStringList>

namespace cli {

// Writes three made-up pilots, Player_01.sav to Player_03.sav, into `folder` (made if missing)
// and returns their paths. Our own bytes, laid out as the game lays out a profile; an existing
// file of the same name is never overwritten. Throws std::runtime_error on failure.
QStringList writeDemoPilots(const QString &folder);

} // namespace cli
