// Fixture: the toolkit reaching up into a feature, which the floor check must refuse.
import { roles } from '../identity/roles';
import { hostName } from '../store/host';

export const toolkit = [...roles, hostName];
