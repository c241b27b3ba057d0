// A private Xvfb display for a whole test program, with DISPLAY and XAUTHORITY pointing at it, and
// none of the caller's display or session left in the environment.
#pragma once

#include "CXSession.h"
#include "StartDisplaySession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

class XDisplayEnvironment : public ::testing::Environment {
public:
    explicit XDisplayEnvironment(std::string manager) : windowManager(std::move(manager)) {}

    void SetUp() override
    {
        std::string error;
        session = StartDisplaySessionAs<CXSession>(windowManager, error);
        ASSERT_NE(session, nullptr) << error;
        for (const auto& name : CallersSessionVariables()) {
            unsetenv(name.c_str());
        }
        for (const auto& [name, value] : session->ClientEnvironment()) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        current = session.get();
    }

    void TearDown() override
    {
        current = nullptr;
        session.reset();
    }

    static CXSession& Session() { return *current; }

private:
    std::string windowManager;
    std::unique_ptr<CXSession> session;
    static inline CXSession* current = nullptr;
};
