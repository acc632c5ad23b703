#pragma once

#include <map>
#include <memory>
#include <typeindex>

namespace quorvel {

// The objects a fixture builds for the views (the application model with
// fixture templates, fakes of its services), found by type. They live until
// the rendered view is gone.
class ScreenshotServices {
public:
    template<class T> void put(std::shared_ptr<T> service)
    {
        m_services[std::type_index(typeid(T))] = std::move(service);
    }

    template<class T> T *get() const
    {
        const auto found = m_services.find(std::type_index(typeid(T)));
        return found == m_services.end() ? nullptr : static_cast<T *>(found->second.get());
    }

    void clear() { m_services.clear(); }

private:
    std::map<std::type_index, std::shared_ptr<void>> m_services;
};

} // namespace quorvel
