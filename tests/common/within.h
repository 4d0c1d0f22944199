// Waiting for what a test cannot be told of (a server's answer, a device's
// state), asked every 20 ms.
#pragma once
#include <chrono>
#include <thread>

// True once holds() does; false when it still does not after `seconds`.
bool within(double seconds, auto holds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
