//# allFunctionsCalledOnLoad
// (The line above must open the file.) Nearly all of the game's script runs
// as the game starts, so Chromium compiles all of it at once, beside the
// loading, instead of each function on the page's one thread at its first call.
