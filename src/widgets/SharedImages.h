#pragma once
// The small pictures of the act lists, drawn by the program: the GPS check states and the photo mark.

#include <QIcon>
#include <QPixmap>

namespace vorlan::widgets {

// Positions in the shared picture list.
inline constexpr int IMG_CAR_NOT_FOUND = 1; // GPS_STATUS 1
inline constexpr int IMG_EMPTY_TRACK = 2;   // GPS_STATUS 2
inline constexpr int IMG_ELSEWHERE = 3;     // GPS_STATUS 3
inline constexpr int IMG_ON_POLIGON = 4;    // GPS_STATUS 33
inline constexpr int IMG_PHOTO = 6;         // the act has gate photos

// The picture at a position of the shared list; a null icon for a position without one.
QIcon SharedImage(int index);

// The pictures of the two cards: "AVTO0" the talon card, "AVTO1" the act card.
enum class CardPictureKind { Talon = 0, Act = 1 };
QPixmap CardPicture(CardPictureKind kind);

} // namespace vorlan::widgets
