#pragma once

#include <QWidget>

namespace quorvel {

// The reading stage: a small spinner and "Reading the pack…", centred.
class ImportReadingPage : public QWidget {
    Q_OBJECT
public:
    explicit ImportReadingPage(QWidget *parent = nullptr);
};

} // namespace quorvel
