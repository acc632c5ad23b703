#pragma once

#include <QString>

namespace quorvel {

// The application as an item started when the user logs in.
class ILoginItem {
public:
    virtual ~ILoginItem() = default;
    virtual bool isEnabled() const = 0;
    // False with the system's reason when it fails.
    virtual bool registerItem(QString *error) = 0;
    virtual bool unregisterItem(QString *error) = 0;
};

} // namespace quorvel
