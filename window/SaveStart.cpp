#include "window/SaveStart.h"

#include "patterns/SaveFolders.h"

SavePlaces SavePlaces::System()
{
    return {FolderTakesNewFiles, DocumentsFolder};
}

SaveStart SaveStartFor(const std::string& lastFolder, const std::string& lastName, const SavePlaces& places)
{
    // Before anything was loaded or saved the dialog chooses, as it always has.
    if (lastFolder.empty() || places.takesNewFiles(lastFolder))
        return {lastFolder, lastName};
    return {places.documents(), lastName};
}
