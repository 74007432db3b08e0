#pragma once

namespace System {

// The one instance of a layer's host interface that the program installs at
// start-up (tests install their own). get() gives a default-made host while
// none is installed; set() returns the one it replaces.
template <class T>
class HostSlot {
public:
    static T& get() {
        static T defaults;
        T* current = installed();
        return current ? *current : defaults;
    }
    static T* set(T* host) {
        T* before = installed();
        installed() = host;
        return before;
    }

private:
    static T*& installed() {
        static T* current = nullptr;
        return current;
    }
};

}  // namespace System
