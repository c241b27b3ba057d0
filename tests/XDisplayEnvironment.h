// A private Xvfb display for a whole test program, with DISPLAY and XAUTHORITY pointing at it.
#pragma once

#include "CXSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

// Runs one X session around all the tests of a program that registers it with googletest. SetUp
// exports the session's variables into this process, where X clients and child processes find
// them; Session() may be called only between SetUp and TearDown.
class XDisplayEnvironment : public ::testing::Environment {
public:
    explicit XDisplayEnvironment(std::string manager) : windowManager(std::move(manager)) {}

    void SetUp() override
    {
        std::string error;
        // A failed start returns from SetUp here, leaving current null.
        ASSERT_TRUE(session.Start(windowManager, error)) << error;
        for (const auto& [name, value] : session.ClientEnvironment()) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        current = &session;
    }

    void TearDown() override
    {
        current = nullptr;
        session.Stop();
    }

    static CXSession& Session() { return *current; }

private:
    std::string windowManager;
    CXSession session;
    static inline CXSession* current = nullptr;
};
