#ifndef TCMALLOCALLOCATOR_H
#define TCMALLOCALLOCATOR_H

// Makes the memory checker ask tcmalloc, which kelo alone links.
void gInstallTcmallocAllocator();

#endif // TCMALLOCALLOCATOR_H
