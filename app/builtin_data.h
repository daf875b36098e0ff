#pragma once
// The data built into the program: the default picture, which stands in
// until the user loads one, and the application icon of both windows.
//
// The default picture is a 1024 x 1024 BMP of 32 bits per pixel; the icon
// holds eight images (16 and 32 pixels at 4 and 8 bits per pixel, 16, 24, 32
// and 48 pixels at 32 bits per pixel). Both are made by
// app/data/make_builtin_data.py and compiled in as Qt resources.

#include <QIcon>
#include <QImage>
#include <QString>

namespace app {

inline const QString kDefaultPicturePath = QStringLiteral(":/orvanel/default_picture.bmp");
inline const QString kIconPath = QStringLiteral(":/orvanel/orvanel.ico");

// Registers the resources of the built-in data (once; later calls do
// nothing). The two functions below call it; code that opens the paths
// above itself calls it first.
void InitBuiltinData();

// The default picture, decoded.
QImage DefaultPicture();

// The application icon with all its images.
QIcon ApplicationIcon();

}  // namespace app
