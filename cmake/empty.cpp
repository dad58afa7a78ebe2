// Keeps a library target valid while its subsystem has no sources yet.
