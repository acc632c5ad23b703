// The shortcut recorder in its states, registered with quorvel-screenshot.
// It needs a shortcut centre and a conflict check: the "app-model"
// fixture's.

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/GlassStyle.h"
#include "Quorvel/controls/HotkeyRecorder.h"
#include "Quorvel/controls/screenshots/GallerySections.h"
#include "Quorvel/hotkeys/HotkeyCenter.h"
#include "platform/hotkeys/KeyPositions.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>

namespace quorvel {

namespace {

// Portable key codes and modifier masks of the shortcuts shown.
constexpr std::uint32_t key1 = 18;
constexpr std::uint32_t keyA = 0;
constexpr std::uint32_t keyEscape = 53;
constexpr std::uint32_t ctrl = 0x100;
constexpr std::uint32_t shift = 0x200;
constexpr std::uint32_t alt = 0x800;
constexpr std::uint32_t super = 0x1000;

// A press of the key at a stored code, as the keyboard sends it.
void press(QWidget *target, std::uint32_t code, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, KeyPositions::x11Keycode(code).value_or(0), 0, 0);
    QApplication::sendEvent(target, &event);
}

struct Shortcuts {
    HotkeyCenter &center;
    HotkeyRecording::ConflictCheck conflict;
};

HotkeyRecorder *recorder(const Shortcuts &shortcuts, const std::optional<Hotkey> &hotkey)
{
    // Registers nothing again when it stops: the gallery only shows it.
    auto *r = new HotkeyRecorder(shortcuts.center, {});
    r->setHotkey(hotkey);
    r->setBeep({});
    r->setConflictCheck(shortcuts.conflict);
    return r;
}

std::unique_ptr<QWidget> recorderGallery(ScreenshotContext &context)
{
    HotkeyCenter *center = context.services.get<HotkeyCenter>();
    const auto *conflict = context.services.get<HotkeyRecording::ConflictCheck>();
    if (!center || !conflict)
        return nullptr;
    const Shortcuts model{*center, *conflict};
    QBoxLayout *column = nullptr;
    std::unique_ptr<QWidget> root = gallery::makeRoot(&column);
    column->addWidget(gallery::sectionTitle(QStringLiteral("Shortcut recorder")));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Labels as tall as the button row, so they line up with it.
    const int rowHeight = GlassButton().sizeHint().height();
    const auto add = [&](const QString &title, QWidget *control) {
        auto *label = new ElidedLabel(title);
        label->setFixedSize(label->sizeHint().width(), rowHeight);
        grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(control, row, 1, Qt::AlignRight | Qt::AlignTop);
        ++row;
    };

    add(QStringLiteral("No shortcut"), recorder(model, std::nullopt));
    add(QStringLiteral("A shortcut"), recorder(model, Hotkey{124, ctrl | alt, QStringLiteral("\u2325\u2318\u2192")}));
    HotkeyRecorder *hovered = recorder(model, Hotkey{96, 0, QStringLiteral("F5")});
    gallery::showHovered(hovered->mainButton());
    add(QStringLiteral("Hovered"), hovered);
    add(QStringLiteral("Every modifier"),
        recorder(model, Hotkey{121, ctrl | alt | shift | super, QStringLiteral("\u2303\u2325\u21E7\u2318\u21DF")}));

    // A plain letter is refused; Esc then ends recording, the warning stays.
    HotkeyRecorder *refused = recorder(model, std::nullopt);
    refused->startRecording();
    press(refused, keyA, Qt::Key_A);
    press(refused, keyEscape, Qt::Key_Escape);
    add(QStringLiteral("Refused key"), refused);

    HotkeyRecorder *taken = recorder(model, Hotkey{97, 0, QStringLiteral("F6")});
    taken->startRecording();
    // The fixture's first template has Ctrl+Alt+1.
    press(taken, key1, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
    add(QStringLiteral("Shortcut in use"), taken);

    // Keeps its normal size where the surroundings are compact.
    auto *compactRow = new QWidget;
    GlassStyle::setCompactDefault(compactRow, true);
    auto *compactLayout = new QHBoxLayout(compactRow);
    compactLayout->setContentsMargins(0, 0, 0, 0);
    compactLayout->setSpacing(8);
    compactLayout->addWidget(new GlassButton(QStringLiteral("Compact")));
    compactLayout->addWidget(recorder(model, Hotkey{key1, super | alt, QStringLiteral("\u2303\u23251")}));
    add(QStringLiteral("Among compact buttons"), compactRow);

    // Only one recorder records at a time: this one last.
    HotkeyRecorder *recording = recorder(model, Hotkey{key1, ctrl, QStringLiteral("\u23181")});
    recording->startRecording();
    add(QStringLiteral("Recording"), recording);

    auto *rows = new QWidget;
    rows->setLayout(grid);
    grid->setContentsMargins(0, 0, 0, 0);
    column->addWidget(rows);
    column->addStretch(1);
    return root;
}

const ScreenshotRegistration registration({
    ScreenshotView{QStringLiteral("controls.recorder"),
                   QStringLiteral("the shortcut recorder: empty, set, hovered, warnings, compact, recording"), 460,
                   QStringLiteral("app-model"), [](ScreenshotContext &context) { return recorderGallery(context); }},
});

} // namespace

} // namespace quorvel
