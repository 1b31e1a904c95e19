#pragma once

// What the window's form (FormMain.cpp) and its unit (UnitMain.cpp) both name, beside the class
// itself: the colours of the classic palette that the controls are drawn in.

#include <QColor>

namespace form {

inline constexpr QColor kBlack(0, 0, 0);
inline constexpr QColor kMaroon(128, 0, 0);
inline constexpr QColor kRed(255, 0, 0);
inline constexpr QColor kTeal(0, 128, 128);
inline constexpr QColor kAqua(0, 255, 255);
inline constexpr QColor kNavy(0, 0, 128);
inline constexpr QColor kLime(0, 255, 0);
inline constexpr QColor kBlue(0, 0, 255);

} // namespace form
