// Fixture: a feature's module, allowed to import the toolkit and the bridge.
import { hostName } from '../store/host';

export const roles = [hostName, 'ADMIN'];
