#ifndef READORIGIN_H
#define READORIGIN_H

class kReadStream;

// Whether the stream reads bytes this process wrote (the clipboard, a duplicate, its own
// temporary files): only then do the run-time ids the bytes hold, such as document ids,
// name this process's objects. A file's never do: a damaged or edited one could name any.
bool gReadsFromThisProcess(const kReadStream& stream);

#endif // READORIGIN_H
