#ifndef APPTESTMAIN_H
#define APPTESTMAIN_H

class ProcessObjects;

namespace kelotest {

// The objects kelo builds for its run, built once by the application's test main.
ProcessObjects& processObjects();

} // namespace kelotest

#endif // APPTESTMAIN_H
