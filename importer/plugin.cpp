// The metadata importer plug-in; its entry points arrive with the project file reader.
