#pragma once
// Hands the coroutine step the wait for a yielded WWW: WWW::CallWhenDone on
// its download.

void InstallCoroutineDownloadWait();
