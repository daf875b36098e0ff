#pragma once
// A generated picture that looks like a photograph to a texture encoder: a
// sky gradient, a soft sun, rolling hills with soft edges and gentle shading
// over them, smooth everywhere at the scale of a few pixels. The same size
// always gives the same pixels. Used where no picture file is given (the
// benchmark) and as the tests' source picture.

#include <QImage>

namespace orvanel {

// A width x height picture in QImage::Format_RGB32 (both at least 1).
QImage MakeSamplePicture(int width, int height);

}  // namespace orvanel
