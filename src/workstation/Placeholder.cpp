// Filled by the units of this subsystem.
