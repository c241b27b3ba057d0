// The hints the program gives SDL before it starts: how windows are sized and decorated.
#pragma once

class CSdlHints {
public:
    // Sets each of the program's hints, unless the user's environment sets it already.
    static void SetDefaults();
};
