// Placeholder until the in-memory console lands.
