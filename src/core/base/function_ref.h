#pragma once

// A callable borrowed for the length of one call. It compiles to one small function per callable
// type where std::function takes a handful, which matters for callbacks handed to per-record
// templates. Never keep one beyond the call it was passed to.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace his {

template <class Signature> class FunctionRef;

template <class R, class... Args> class FunctionRef<R(Args...)> {
public:
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
    FunctionRef(F&& f) noexcept  // NOLINT: converts like std::function does
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* object, Args... args) -> R {
              auto& callable = *static_cast<std::remove_reference_t<F>*>(object);
              if constexpr (std::is_void_v<R>) std::invoke(callable, std::forward<Args>(args)...);
              else return std::invoke(callable, std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

private:
    void* object_;
    R (*call_)(void*, Args...);
};

} // namespace his
