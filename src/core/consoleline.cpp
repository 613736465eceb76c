#include "consoleline.h"

#include <iostream>

void gSayLine(std::ostream& out, const std::string& line)
{
    // std::cout keeps in step with stdio, which locks the stream for each write
    out << (line + '\n') << std::flush;
}

void gSayLine(const std::string& line)
{
    gSayLine(std::cout, line);
}
