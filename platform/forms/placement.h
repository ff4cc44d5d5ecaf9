// Where a window of the program appears: centred on the available area of its screen (the screen
// less the desktop's panels), and never past its edges. A window that is loaded again (the log-in
// window after the catalogue closes) is centred again, wherever the previous one was left.
#pragma once

class QRect;
class QSize;
class QPoint;
class QWidget;

namespace forms {

// The top-left corner, frame included, of a window whose frame measures `frame`, centred in
// `available`; a window larger than the area keeps its top and left edges inside it, so that its
// title bar and its first controls can always be reached.
QPoint CentredPosition(const QSize& frame, const QRect& available);

// Moves `window`, about to be shown, to its centred position on the screen under the pointer (or
// the primary screen). The frame the window system will add is taken from the window itself once
// shown, and estimated from the style's title bar before that.
void CentreOnScreen(QWidget& window);

}  // namespace forms
