// The runner's progress line: rows completed out of 480 with elapsed time and an estimate of the
// time left, as a redrawn bar on a terminal, a plain line every few seconds otherwise.
#pragma once

class CProgress {
public:
    static constexpr int kRows = 480;

    CProgress();
    void Show(int rows);
    // Ends a bar line so that what follows starts on a line of its own.
    void Finish();

private:
    static double Now();

    bool terminal;
    double start;
    double lastShown = 0;
    int shownRows = -1;
};
