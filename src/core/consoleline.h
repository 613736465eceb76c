#ifndef CONSOLELINE_H
#define CONSOLELINE_H

#include <iosfwd>
#include <string>

// Writes the line and its end in one write, then flushes. Start-up says its steps on the GUI
// thread while the GPU thread says its own; written in two parts, a line of one could end up
// inside a line of the other.
void gSayLine(std::ostream& out, const std::string& line);

// To standard output.
void gSayLine(const std::string& line);

#endif // CONSOLELINE_H
