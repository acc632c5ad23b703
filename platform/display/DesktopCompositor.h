#pragma once

namespace quorvel {

// Whether top-level windows may have translucent parts (rounded corners and
// soft shadows of menus). Wayland and the offscreen platform always blend
// them; an X server only while a compositing manager runs; any other
// platform is taken not to.
class DesktopCompositor {
public:
    static bool blendsTranslucentWindows();
};

} // namespace quorvel
