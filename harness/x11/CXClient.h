// An Xlib client of an X display, as a user's tools are one: a connection and the parts that work
// on it, each a job of its own. It starts nothing; CXServer does.
#pragma once

#include "CXConnection.h"
#include "CXInput.h"
#include "CXScreenReader.h"
#include "CXWindowManager.h"
#include "CXWindowTracker.h"

#include <string>

struct CXClient {
    CXConnection connection;
    CXInput input{connection};
    CXWindowTracker windows{connection, input};
    CXScreenReader screen{connection};
    CXWindowManager windowManager{connection};

    // Connects as a client whose XAUTHORITY is authority ("" for none) does, following no window
    // and counting managed windows from now on.
    bool Connect(const std::string& display, const std::string& authority, std::string& error)
    {
        windows.Forget();
        windowManager.Reset();
        return connection.Open(display, authority, error);
    }
    void Disconnect()
    {
        windows.Forget();
        connection.Close();
    }
};
