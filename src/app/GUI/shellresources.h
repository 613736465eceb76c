#ifndef SHELLRESOURCES_H
#define SHELLRESOURCES_H

// kelogui is a static library: the shell's resources (built-in style sheet and its
// pictures, tips, licence) are linked only when their users ask for them first.
void gInitShellResources();

#endif // SHELLRESOURCES_H
