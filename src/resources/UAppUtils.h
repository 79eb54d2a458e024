#pragma once
// Every folder the application reads from or writes to. Each routine only
// names a path ("/"-separated, no trailing separator except where noted);
// none creates or checks a folder. Callers create what they write into.
#include <QString>

QString GetAppDir();            // the program folder
QString GetLibsDir();           // <program>/libs
QString GetIconsDir();          // <icons override>/icons, else <program>/libs/icons
QString GetWireframeIconsDir(); // <icons>/wireframe
QString GetDatDir();            // <program>/dat
QString GetUserDataDir();       // <roaming data>/Brimlake2
QString GetTempDir();           // <temp override>/temp, else <user data>/temp
QString GetUpdateDir();
QString GetUserDir();
QString GetUserLibsDir();
QString GetBlogDir();
QString GetDemoDir();
QString GetBackupDir();
QString GetTemplatesDir();
QString GetAutoFitResourceDir();
QString GetAutoFitResource2Dir();
QString GetImageCacheDir();     // <user data>/cache/Image
QString GetFlowCacheDir();      // <user data>/cache/UIFlow
QString GetRecentThumbDir();    // <user data>/cache/Recent
QString GetConfigDir();
QString GetSyncDir();
QString GetEnterpriseDir();     // <user data>/enterprise: the local team project files
QString GetSyncRecordFile();    // <user data>/sync/syncRecord.xml
QString GetPreviewDir();
QString GetComStyleLibrarysDir(); // <user data>/comStyleLibrarys/ (with the trailing "/")
QString GetLanguageDir();
QString GetResourceImagesPath();  // the relative prefix "Resource/images"

// Redirections for the stand-alone preview mode, set at start-up before
// anything asks for these folders. The override names the parent folder.
void SetTempDir(const QString &dir);
void SetIconsDir(const QString &dir);
