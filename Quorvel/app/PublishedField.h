#pragma once

#include <QObject>

#include <utility>

namespace quorvel {

// The notices of a published field of the application model and its parts:
// the field's own signal on every assignment (also of an equal value), then
// the owner's `changed()`.
namespace PublishedField {

template<typename Owner> void announce(Owner &owner, void (Owner::*notify)())
{
    emit(owner.*notify)();
    emit owner.changed();
}

template<typename Owner, typename T> void assign(Owner &owner, T &field, T value, void (Owner::*notify)())
{
    field = std::move(value);
    announce(owner, notify);
}

} // namespace PublishedField

} // namespace quorvel
