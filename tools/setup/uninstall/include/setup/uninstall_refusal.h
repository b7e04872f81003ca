// Why the uninstaller refuses to start a removal. The windowed stages tell the user the reason
// in the prompt; the silent ones log it. Nothing has been changed in any of these cases.
#pragma once

enum UninstallRefusal {
  UR_Started = 0,               // not refused: the temporary copy runs, or the removal goes on
  UR_NotProductFolder = -1,     // the folder to remove does not hold the product
  UR_NoCopyName = -2,           // no GUID to name the copy's folder
  UR_LinkInDataFolder = -3,     // a link on the way to the copies' folder below the data folder
  UR_BadInstallPath = -4,       // the install folder could break out of the copy's quotes
  UR_CopyNotProgram = -5,       // the copy does not hold the running program's bytes
  UR_CopyNotStarted = -6,       // the copy could not be started
  UR_CopyFolderNotMade = -7,    // the copy's folder could not be made or held, no link found
  UR_LinkToInstallFolder = -8,  // a junction or symbolic link stands at the folder to remove or
                                // above it (planted, say, between the two stages)
};
