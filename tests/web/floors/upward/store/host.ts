// Fixture: the bridge, importing nothing of ours.
export const hostName = 'quelvoHost';
