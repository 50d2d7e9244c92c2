#pragma once

namespace zodiac::launcher {

// Whether a locale name (as in LC_ALL, LC_CTYPE or LANG) speaks GBK or a character
// set that holds it (GB18030), or one that GBK holds (GB2312, glibc's zh_CN and zh_SG).
bool locale_speaks_gbk(const char* locale);

// Runs `program` on a pseudo-terminal of its own and stands between it and this
// terminal: what it writes is shown in UTF-8, what is typed (or comes from standard
// input when that is not a terminal) is handed to it in GBK; of a file as standard
// input, what it did not take is left for the next reader. The terminal's modes
// and window size are passed on; SIGINT, SIGQUIT, SIGTERM and SIGHUP go on to the
// program. Returns its exit status, or ends this process by the signal that ended
// it; 126 or 127 when it cannot be started.
int relay(const char* program, char* const argv[]);

// Says on standard error that `program` could not be started, and gives the status
// a shell gives for that: 127 for a program that is not there, 126 for the rest.
int cannot_start(const char* program, int error);

}  // namespace zodiac::launcher
