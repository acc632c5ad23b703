/*
 * Turns a model value into one hash. hashValue() starts a Hasher, whose overloads of add() break
 * the value down, through hashInto() for the model's own types, until single numbers reach mix().
 * The result depends on the order in which fields are added.
 */
#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

namespace quorvel {

// Combines field hashes in field order. Agrees with the document's equality:
// 0.0 and -0.0 hash alike (NaN equals nothing, so its hash is free).
class Hasher {
public:
    std::size_t value() const { return m_hash; }

    void add(double v)
    {
        // Negative zero passes this test too and is replaced by positive zero.
        if (v == 0.0)
            v = 0.0;
        mix(std::isnan(v) ? std::size_t(0x7ff8) : std::hash<double>{}(v));
    }
    void add(bool v) { mix(v ? 1u : 2u); }
    void add(std::uint32_t v) { mix(std::hash<std::uint32_t>{}(v)); }
    void add(int v) { mix(std::hash<int>{}(v)); }
    void add(std::size_t v) { mix(v); }
    void add(const QString &v) { mix(qHash(v)); }
    void add(const QUuid &v) { mix(qHash(v)); }

    template<typename T>
    requires requires(const T &t, Hasher &h) { t.hashInto(h); }
    void add(const T &v) { v.hashInto(*this); }
    template<typename T>
    requires std::is_enum_v<T>
    void add(T v) { add(int(v)); }
    template<typename T> void add(const std::optional<T> &v)
    {
        // Presence goes in first, so an empty optional still changes the hash.
        add(v.has_value());
        if (v)
            add(*v);
    }
    template<typename T> void add(const QList<T> &list)
    {
        // The length marks where a list ends: {a}, {b, c} and {a, b}, {c} feed different
        // sequences.
        add(std::size_t(list.size()));
        for (const T &item : list)
            add(item);
    }
    template<typename... T> void add(const std::variant<T...> &v)
    {
        // The index tells apart alternatives that hold alike content.
        add(std::size_t(v.index()));
        std::visit([this](const auto &content) { this->add(content); }, v);
    }

    template<typename... T> void addAll(const T &...values) { (add(values), ...); }

private:
    // The shifted old hash makes order count, and the constant lets even a zero change the state.
    void mix(std::size_t h) { m_hash ^= h + 0x9e3779b97f4a7c15ull + (m_hash << 6) + (m_hash >> 2); }
    std::size_t m_hash = 0;
};

template<typename T> std::size_t hashValue(const T &value)
{
    Hasher hasher;
    hasher.add(value);
    return hasher.value();
}

} // namespace quorvel
