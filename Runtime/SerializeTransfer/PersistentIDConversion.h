#pragma once
// Conversion between a persistent pointer's instance ID and its file form
// (m_FileID relative to the file being read or written, m_PathID the local
// ID in that file). The persistent manager owns the conversion and installs
// itself; the data tools install their own. With nothing installed every
// pointer converts to null both ways.

class PersistentIDConverter
{
public:
    virtual ~PersistentIDConverter() {}
    virtual int FileAndPathIDToInstanceID(int fileID, int pathID) = 0;
    virtual void InstanceIDToFileAndPathID(int instanceID, int* fileID, int* pathID) = 0;
};

// Null removes the converter. Set while no transfer runs.
void SetPersistentIDConverter(PersistentIDConverter* converter);
PersistentIDConverter* GetPersistentIDConverter();

int FileAndPathIDToInstanceID(int fileID, int pathID);
void InstanceIDToFileAndPathID(int instanceID, int* fileID, int* pathID);
