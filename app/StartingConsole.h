#pragma once

// veltrix.exe is a window program, which Windows starts without a console: typed in a console,
// "veltrix --version" would print nothing, its standard output and error leading nowhere.
// This sends them to the console it was started from, where there is one and they are not
// redirected (a pipe or a file keeps them). Elsewhere it does nothing.
void useStartingConsole();
