#ifndef CANVASALIGN_H
#define CANVASALIGN_H

// What of each selected box the scene's alignment lines up.
enum class AlignPivot
{
    geometry = 0,
    pivot = 1
};

// What the scene's alignment lines the selected boxes up with.
enum class AlignRelativeTo
{
    scene = 0,
    lastSelected = 1
};

#endif // CANVASALIGN_H
