#pragma once

namespace quorvel {

class MediaPanels;
class MediaStore;

// Where the editor's media work imports files and asks the user: the
// application's store and file dialogs unless a test hands in others. Both
// outlive every import started with them.
struct MediaServices {
    MediaStore *store = nullptr;
    MediaPanels *panels = nullptr;

    static MediaServices production();
};

} // namespace quorvel
